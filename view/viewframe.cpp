/*
 * Keeps one global frame pointer, null until SetViewFrame registers one.
 */
#include "viewframe.h"

namespace {
IViewFrame* g_pViewFrame = nullptr;
}

IViewFrame* GetViewFrame() {
    return g_pViewFrame;
}

void SetViewFrame(IViewFrame* pFrame) {
    g_pViewFrame = pFrame;
}
