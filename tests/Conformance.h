// Conformance of a track file with the calculator's own file library: any
// test that produces a track file can hand it here.
#pragma once
#include <cstdint>
#include <string>

// Reads `path` with libtifiles as a TI-92 regular file and expects one string
// variable named `name` (the name field's bytes up to the first zero, in the
// TI-92 character set), in folder "main", with the data of a file of
// `fileSize` bytes, and no warning from the library (it only warns, through
// GLib logging, on a bad checksum).
void ExpectConformingTrackFile(const std::string& path, const std::string& name, uint32_t fileSize);
