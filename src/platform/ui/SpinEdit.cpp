/*
 * A spin box whose text is never validated or corrected: the bounds apply only when a number is
 * read from the text for stepping and for enabling the arrows. The range is kept in minimum_ and
 * maximum_, and current() turns whatever text is shown into a bounded number for both stepBy and
 * stepEnabled.
 */
#include "platform/ui/SpinEdit.h"

#include <QLineEdit>
#include <algorithm>
#include <climits>

namespace quorvi {

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
}

void SpinEdit::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    // A maximum below the minimum collapses the range: setRange(10, 5) gives [10, 10].
    maximum_ = std::max(minimum, maximum);
    update();
}

void SpinEdit::setText(const QString& text) {
    lineEdit()->setText(text);
}

int SpinEdit::current() const {
    return std::clamp(leadingInteger(text()), minimum_, maximum_);
}

void SpinEdit::stepBy(int steps) {
    // Adding in long long keeps the sum from overflowing: current() at INT_MAX plus one step
    // becomes INT_MAX + 1 and is clamped back to INT_MAX.
    long long next = static_cast<long long>(current()) + steps;
    setText(QString::number(std::clamp<long long>(next, minimum_, maximum_)));
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (current() < maximum_) enabled |= StepUpEnabled;
    if (current() > minimum_) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State SpinEdit::validate(QString&, int&) const {
    // Every input is accepted, so the typed text stays exactly as typed.
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString&) const {}

}  // namespace quorvi
