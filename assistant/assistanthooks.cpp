/*
 * Keeps the one registered frame; GetAssistantFrame returns null until SetAssistantFrame stores
 * one.
 */
#include "assistanthooks.h"

namespace {
IAssistantFrame* g_pFrame = nullptr;
}

IAssistantFrame* GetAssistantFrame() { return g_pFrame; }
void SetAssistantFrame(IAssistantFrame* pFrame) { g_pFrame = pFrame; }
