#pragma once
#include <QAbstractSpinBox>
#include "platform/TextNumbers.h"

namespace quorvi {

// An edit box with spin buttons: the text is free (anything may be typed and
// is kept as typed), the buttons and arrow keys step the number it shows
// within [minimum, maximum]. Changing the range leaves the text alone.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    void setRange(int minimum, int maximum);
    void setMaximum(int maximum) { setRange(minimum_, maximum); }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void setText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int current() const;

    int minimum_ = 0;
    int maximum_ = 99;
};

}  // namespace quorvi
