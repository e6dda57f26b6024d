#pragma once
#include <mpv/client.h>

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <vector>

namespace quorvi {

// The loadfile command of one load as a libmpv node with named arguments:
// {name: "loadfile", url, flags: "replace", options: {option: value, …}}.
// Named arguments mean the same on every libmpv (the third positional
// argument changed meaning in 0.38).
//
// Only the options a channel may set for its own load are kept: "referrer",
// "user-agent" (texts) and "http-header-fields" (a list of "Name: value"
// texts). A value holding control characters is left out whole; a header
// without a name is left out.
class MpvLoadCommand {
  public:
    MpvLoadCommand(const QString& address, const QVariantMap& fileOptions);
    MpvLoadCommand(const MpvLoadCommand&) = delete;
    MpvLoadCommand& operator=(const MpvLoadCommand&) = delete;

    // Valid while this object lives; libmpv copies what it needs.
    const mpv_node* node() const { return &root_; }

  private:
    char* keep(const QString& text);

    std::deque<QByteArray> texts_;
    std::vector<mpv_node> rootValues_, optionValues_;
    std::vector<char*> rootKeys_, optionKeys_;
    mpv_node_list rootList_{}, optionList_{};
    mpv_node root_{};
};

}  // namespace quorvi
