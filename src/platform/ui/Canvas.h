#pragma once
#include <QPixmap>
#include <QWidget>

namespace quorvi {

// A drawing canvas: paints its picture stretched over the whole widget.
class Canvas : public QWidget {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent = nullptr) : QWidget(parent) {}
    void setPicture(const QPixmap& picture) {
        picture_ = picture;
        update();
    }
    QPixmap picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

}  // namespace quorvi
