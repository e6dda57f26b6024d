#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

namespace quorvi {

// Runs `work` on one of `pool`'s threads and hands its result to `done` on
// the application's thread, unless `context` is gone by then (the context is
// checked on its own thread, where it can be destroyed). `done` may take the
// result by (const) reference; a non-const one may move the result away.
template <typename Work, typename Done>
void runInBackground(QThreadPool& pool, QObject* context, Work work, Done done) {
    QPointer<QObject> guard(context);
    pool.start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result = std::move(result)]() mutable {
                if (guard) done(result);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quorvi
