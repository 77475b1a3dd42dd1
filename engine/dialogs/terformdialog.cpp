#include "terformdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TerFormDialog::TerFormDialog(QWidget* parent, const QString& title) : QDialog(parent) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    // The title bar shows the whole title beside the window's icon and buttons: a dialog of a
    // few short fields would otherwise cut it. The window manager draws the title in a font of
    // its own and pads its label and buttons as its theme says, so there is room to spare.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    setMinimumWidth(fm.horizontalAdvance(title) * 5 / 4 + 8 * fm.height());
}

QDoubleSpinBox* TerFormDialog::addNumber(const QString& name, const QString& label, double min, double max,
                                         double value, int decimals) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(decimals);
    box->setRange(min, max);
    box->setValue(value);
    addField(label, box);
    return box;
}

QSpinBox* TerFormDialog::addInteger(const QString& name, const QString& label, int min, int max, int value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(min, max);
    box->setValue(value);
    addField(label, box);
    return box;
}

QComboBox* TerFormDialog::addChoice(const QString& name, const QString& label,
                                    const QList<QPair<QString, QVariant>>& items, const QVariant& current) {
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    for (const auto& [text, data] : items)
        box->addItem(text, data);
    const int i = box->findData(current);
    if (i >= 0) box->setCurrentIndex(i);
    addField(label, box);
    return box;
}

QLineEdit* TerFormDialog::addText(const QString& name, const QString& label, const QString& value) {
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(name);
    addField(label, edit);
    return edit;
}

QCheckBox* TerFormDialog::addCheck(const QString& name, const QString& label, bool checked) {
    auto* box = new QCheckBox(label, this);
    box->setObjectName(name);
    box->setChecked(checked);
    addField(QString(), box);
    return box;
}

void TerFormDialog::addNote(const QString& text) {
    auto* note = new QLabel(text, this);
    note->setWordWrap(true);
    m_form->addRow(note);
}

void TerFormDialog::addField(const QString& label, QWidget* field) {
    if (label.isEmpty())
        m_form->addRow(field);
    else
        m_form->addRow(label, field);
    // The buttons exist before the fields; the keyboard goes through the fields first, in the
    // order they were added, and reaches the buttons last. The first field has the focus when
    // the dialog opens, so what the writer types goes into it.
    QWidget* previous = m_lastField;
    m_lastField = field;
    // A widget joins the end of the keyboard's order when it gets its parent.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    m_buttons->setParent(nullptr);
    m_buttons->setParent(this);
    layout->addWidget(m_buttons);
    if (!previous) field->setFocus(Qt::OtherFocusReason);
}

QPushButton* TerFormDialog::addButton(const QString& text, int result) {
    auto* b = m_buttons->addButton(text, QDialogButtonBox::ActionRole);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
    return b;
}

double TerFormDialog::number(const QString& name) const {
    const auto* box = findChild<QDoubleSpinBox*>(name);
    return box ? box->value() : 0;
}

int TerFormDialog::integer(const QString& name) const {
    const auto* box = findChild<QSpinBox*>(name);
    return box ? box->value() : 0;
}

QVariant TerFormDialog::choice(const QString& name) const {
    const auto* box = findChild<QComboBox*>(name);
    return box ? box->currentData() : QVariant();
}

QString TerFormDialog::text(const QString& name) const {
    const auto* edit = findChild<QLineEdit*>(name);
    return edit ? edit->text() : QString();
}

bool TerFormDialog::checked(const QString& name) const {
    const auto* box = findChild<QCheckBox*>(name);
    return box && box->isChecked();
}
