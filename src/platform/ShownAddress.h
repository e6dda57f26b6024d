#pragma once
#include <QString>

namespace quorvi {

// A text a person may see with every password of an account address hidden:
// `password=…` values and the password of /live/, /movie/, /series/ and
// /timeshift/ paths become "***". Addresses carrying no password are
// returned as they are.
QString withoutPasswords(const QString& text);

}  // namespace quorvi
