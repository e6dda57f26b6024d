#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace quorvi {

// A status bar docked along its window's bottom edge, divided into parts of
// fixed widths; the last part takes the rest (a width of -1).
class PartsStatusBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 20;

    PartsStatusBar(QWidget* window, const QList<int>& widths);
    void setPartText(int part, const QString& text);
    QString partText(int part) const;
    int partCount() const { return static_cast<int>(parts_.size()); }
    // Width and left edge of a part as laid out now.
    QRect partGeometry(int part) const;
    // Places the bar along the bottom of its window and lays out the parts.
    void dock();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layoutParts();
    QList<int> widths_;
    QList<QLabel*> parts_;
};

}  // namespace quorvi
