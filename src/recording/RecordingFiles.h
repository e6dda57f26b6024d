#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quorvi {

// Where and under which names recordings are kept. A recording is written as
// "<programme> <yyyy-MM-dd HH.mm>.part.mkv" in the recording folder and gets
// its ".mkv" name when it ends, so an unfinished file is never mistaken for a
// finished one.
inline const QString kPartSuffix = QStringLiteral(".part.mkv");
inline const QString kRecordingSuffix = QStringLiteral(".mkv");
// Bytes of UTF-8 a programme's name keeps in a file name (the whole name,
// time and suffixes included, stays well under the 255 bytes of a name).
constexpr int kMaxNameBytes = 160;

// A programme's name (as the publisher gives it) made fit for one file name
// inside the folder: no path separators or characters file systems refuse,
// no control or format characters, no leading dots or blanks, blanks
// collapsed, at most kMaxNameBytes bytes of UTF-8 (whole characters). Never
// empty: "节目" stands for a name with nothing left.
QString safeRecordingName(const QString& programme);

// "<safe name> <yyyy-MM-dd HH.mm>", the stem of a recording's file names.
QString recordingStem(const QString& programme, const QDateTime& at);

// Where the user's recording folder is ($XDG_VIDEOS_DIR/QUORVI), made or not.
QString recordingFolderPath(const QString& base = {});
// The user's recording folder, $XDG_VIDEOS_DIR/QUORVI (the home folder's
// when no videos folder is known), made when missing; empty when it cannot be
// made. `base` replaces the videos folder (tests).
QString recordingFolder(const QString& base = {});

// Makes a new empty "<stem>.part.mkv" (or "<stem> (2).part.mkv", ... when the
// name is taken, by a finished recording too) in `folder`, so no two
// recordings ever share a file. Its path, or empty when none can be made.
QString createPartFile(const QString& folder, const QString& stem);

// Gives a ".part.mkv" file its ".mkv" name (numbered like createPartFile when
// taken). Returns the final path; empty when the file is not there. With
// `removeEmpty` an empty file (nothing was ever written) is removed instead;
// only for files no player may still be writing (the player writes its last
// part when it closes the file, after the recording has ended).
QString finishPartFile(const QString& partPath, bool removeEmpty = false);

// Every ".part.mkv" file left in `folder` by a run that ended without
// finishing it (a crash, a power cut) gets its ".mkv" name; empty ones are
// removed. The final paths.
QStringList recoverPartFiles(const QString& folder);

}  // namespace quorvi
