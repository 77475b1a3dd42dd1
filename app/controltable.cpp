#include "controltable.h"

CControlTable::CControlTable(QWidget* parent) : CXTPControlSelector(ID_TABLE_GALLERY, parent) {
    setObjectName(QStringLiteral("TableGallery"));
    SetItemsCount(QSize(5, 4));
    SetItemsMax(QSize(100, 100));
    SetItemSize(QSize(28, 28));
}

CControlTable* CControlTable::Clone(QWidget* parent) const {
    auto* copy = new CControlTable(parent);
    copy->SetItemsCount(GetItemsCount());
    copy->SetItemsMax(GetItemsMax());
    copy->SetItemSize(GetItemSize());
    return copy;
}
