#pragma once
// Dotted version texts such as "1.2.7.32".
#include <QString>

// Compares two versions part by part as numbers ("1.2.10.0" is above "1.2.7.32"); a missing part counts
// as 0 and a part's leading digits are its number. Negative, 0 or positive like a comparison of texts.
int compareVersions(const QString &a, const QString &b);
