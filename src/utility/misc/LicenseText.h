#pragma once
// The licence agreement printed by the licence command.

extern const char kLicenseText[];
