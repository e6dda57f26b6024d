#pragma once
#include <QString>

namespace quorvi {

// The fixed texts of the status label, chosen by state number; a number
// outside a table gives empty text.

// Media player open states 0-21.
QString openStateText(int state);
// Media player play states 0-11.
QString playStateText(int state);
// FLV player states 0-5 (GetState), as the prefix of the programme's name.
QString flvStatePrefix(int state);

// Whole seconds as H:MM:SS (hours without leading zeros): 3725 gives 1:02:05.
QString p2pTimeText(int seconds);

}  // namespace quorvi
