// The refusals of other kernels and of unprivileged users, which this
// machine may not give, met by the file layer in the test program: its
// calls of open and linkat go through tests/FileRefusals.cpp (the link
// wraps them), which passes them on unless a refusal is asked for.
#pragma once

// `unnamedError`, when not 0, is what creating an unnamed file fails with
// (EISDIR on older kernels, EOPNOTSUPP on some file systems); with
// `procLinkOnly`, linking by descriptor is refused as for a user without
// the privilege, so an unnamed file is named through its /proc path alone.
// (0, false) refuses nothing.
void ImitateFileRefusals(int unnamedError, bool procLinkOnly);

// With `available`, nothing refused; without, creating an unnamed file fails
// as on a file system that has none (EOPNOTSUPP), so the file layer takes
// its way through a named temporary file.
void ImitateUnnamedFiles(bool available);
