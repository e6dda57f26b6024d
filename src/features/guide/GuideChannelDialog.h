#pragma once
#include <QDialog>
#include <QString>
#include <vector>

#include "guide/GuideStore.h"

class QLineEdit;
class QListWidget;

namespace quorvi {

// "匹配节目指南…" of a channel row: the guides' channels by their names,
// narrowed by what is typed into the search field, the channel's current
// choice chosen; "自动匹配" leaves the matching to the guides again.
class GuideChannelDialog : public QDialog {
    Q_OBJECT
  public:
    GuideChannelDialog(const QString& channelName, const std::vector<GuideChannelName>& names,
                       const QString& current, QWidget* parent = nullptr);

    // The guide channel id chosen after OK; empty: "自动匹配".
    QString chosen() const;

    QLineEdit* field() const { return field_; }
    QListWidget* channels() const { return channels_; }
    // Chooses the row of guide channel `id` ("" for 自动匹配); false when not shown.
    bool choose(const QString& id);

  private:
    void narrow(const QString& typed);

    QLineEdit* field_;
    QListWidget* channels_;
};

}  // namespace quorvi
