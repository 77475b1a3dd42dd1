// A small modal dialog of labelled fields with OK and Cancel: the engine's commands build their
// dialogs (line spacing, tabs, borders, table and cell settings, hyperlink...) from it. Every
// field carries the object name it was added with, so that tests find and fill it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TerFormDialog : public QDialog {
    Q_OBJECT
public:
    TerFormDialog(QWidget* parent, const QString& title);

    QDoubleSpinBox* addNumber(const QString& name, const QString& label, double min, double max, double value,
                              int decimals = 2);
    QSpinBox* addInteger(const QString& name, const QString& label, int min, int max, int value);
    // Items with their data; the item whose data equals current is chosen.
    QComboBox* addChoice(const QString& name, const QString& label,
                         const QList<QPair<QString, QVariant>>& items, const QVariant& current);
    QLineEdit* addText(const QString& name, const QString& label, const QString& value);
    QCheckBox* addCheck(const QString& name, const QString& label, bool checked);
    void addNote(const QString& text);
    // A further button beside OK and Cancel that closes the dialog with the given result
    // (above QDialog::Accepted, so that callers tell it from OK).
    QPushButton* addButton(const QString& text, int result);

    double number(const QString& name) const;
    int integer(const QString& name) const;
    QVariant choice(const QString& name) const;
    QString text(const QString& name) const;
    bool checked(const QString& name) const;

private:
    void addField(const QString& label, QWidget* field);

    QFormLayout* m_form;
    QDialogButtonBox* m_buttons;
    QWidget* m_lastField = nullptr;
};
