// The menu, toolbar and accelerator ids that stand for engine commands, and the four view
// switches among them whose state is kept in the settings.
#pragma once

#include <vector>

// What an id does with its engine command.
enum class EngineCommandUse {
    None,      // not an engine command id
    Forwarded, // chosen: the engine carries it out; its state comes from the engine
    StateOnly, // only its state comes from the engine (print and print preview)
};

struct EngineCommandId {
    int nID = 0;
    int nCommand = 0; // engine command number, 0 for none
    EngineCommandUse use = EngineCommandUse::None;
};

// The engine command of a user-interface id: 53610-53726 are the command + 53000, 53727-53800
// follow a table, the clipboard ids 57634, 57635 and 57637 stand for copy, cut and paste.
EngineCommandId EngineCommandOfId(int nID);

// Every id with an engine command: the 140 ids of 53610-53800 and the three clipboard ids.
const std::vector<EngineCommandId>& EngineCommandIds();

// The id whose handler a clipboard id shares (57634 -> 53629 and so on); the id itself otherwise.
int SharedHandlerId(int nID);

// The settings value ("Settings" section) of a view switch that remembers its state; null for
// every other id.
const char* EngineToggleValue(int nID);
