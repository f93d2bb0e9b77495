#pragma once
// The administrator settings record: visible sections, tabs and columns and the other shared switches.

struct TAdminSettings {
};
