/*
 * Builds a view and takes it out of its document's view list when destroyed.
 */
#include "view.h"

#include "document.h"

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}
