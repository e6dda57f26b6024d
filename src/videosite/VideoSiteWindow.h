#pragma once
#include <QWidget>

namespace quorvi {

struct Services;

// The window for the video-sharing site.
class VideoSiteWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoSiteWindow(Services& services, QWidget* parent = nullptr);

private:
    Services& services_;
};

}  // namespace quorvi
