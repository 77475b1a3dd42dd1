// The grid from which the user picks the size of a new table: columns across, rows down.
#pragma once

#include "controlselector.h"

inline constexpr int ID_TABLE_GALLERY = 2137;

class CControlTable : public CXTPControlSelector {
    Q_OBJECT
public:
    explicit CControlTable(QWidget* parent = nullptr);
    // A new grid of the same class with this one's settings.
    CControlTable* Clone(QWidget* parent) const;
};
