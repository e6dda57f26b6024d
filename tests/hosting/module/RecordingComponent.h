#pragma once
// A component for the hosting tests: it records every invocation and answers
// chosen values, reachable through its by-name interface only, so that it
// works the same built in and loaded as a module.
//
// Special members: get "__log" gives the recorded invocations (a QStringList
// of "get M", "put M type:value", "call M type:value,type:value"); put
// "__answers" merges a QVariantMap of member → answer; call "__clear" empties
// the log. A put of an ordinary member also becomes that member's answer.
// Put "__color" fills the component's widget with that colour; get
// "__instance" gives the number of this instance.

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include "controls/Component.h"

namespace quorvi::test {

QString describeValue(const QVariant& v);

class RecordingDispatch : public Dispatch {
  public:
    RecordingDispatch(QWidget* widget, int instance) : widget_(widget), instance_(instance) {}
    QVariant get(const QString& member) override;
    void put(const QString& member, const QVariant& value) override;
    QVariant call(const QString& member, const QVariantList& args) override;

  private:
    QPointer<QWidget> widget_;
    int instance_;
    QStringList log_;
    QVariantMap answers_;
};

ComponentInstance createRecordingComponent(QWidget* host);

}  // namespace quorvi::test
