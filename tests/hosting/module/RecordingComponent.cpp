/*
 * Implements the recording component: every ordinary get, put and call is appended to a log and
 * answered from a member map that puts and "__answers" fill.
 */
#include "RecordingComponent.h"

#include <QColor>
#include <QPalette>

namespace quorvi::test {

QString describeValue(const QVariant& v) {
    return QString::fromLatin1(v.typeName() ? v.typeName() : "invalid") + u':' + v.toString();
}

QVariant RecordingDispatch::get(const QString& member) {
    // The special members are checked before logging, so reading the log never records itself.
    if (member == u"__log") return log_;
    if (member == u"__instance") return instance_;
    log_ << QStringLiteral("get ") + member;
    // A member with no answer gives an invalid QVariant.
    return answers_.value(member);
}

void RecordingDispatch::put(const QString& member, const QVariant& value) {
    if (member == u"__answers") {
        const QVariantMap more = value.toMap();
        // The merge is not logged; a later value for the same key replaces the earlier one.
        for (auto it = more.begin(); it != more.end(); ++it) answers_.insert(it.key(), it.value());
        return;
    }
    if (member == u"__color") {
        // widget_ is a QPointer, so a colour put after the widget is destroyed is ignored.
        if (widget_) {
            QPalette palette = widget_->palette();
            palette.setColor(QPalette::Window, QColor(value.toString()));
            widget_->setPalette(palette);
        }
        return;
    }
    log_ << QStringLiteral("put ") + member + u' ' + describeValue(value);
    // A put also becomes the answer for later gets of that member.
    answers_.insert(member, value);
}

QVariant RecordingDispatch::call(const QString& member, const QVariantList& args) {
    if (member == u"__clear") {
        log_.clear();
        return {};
    }
    QStringList parts;
    for (const QVariant& a : args) parts << describeValue(a);
    // With no arguments the join is empty, leaving a trailing space: "call play ".
    log_ << QStringLiteral("call ") + member + u' ' + parts.join(u',');
    return answers_.value(member);
}

ComponentInstance createRecordingComponent(QWidget* host) {
    // One counter is shared by every component made here; the first instance is numbered 1.
    static int instances = 0;
    auto* widget = new QWidget(host);
    widget->setObjectName(QStringLiteral("RecordingComponent"));
    widget->setAutoFillBackground(true);
    return {widget, std::make_shared<RecordingDispatch>(widget, ++instances)};
}

}  // namespace quorvi::test
