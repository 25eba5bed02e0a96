/*
 * Reads a track file back through libtifiles and turns read errors, logged warnings and unexpected
 * contents into test failures. During the read, CatchLog serves as GLib's default log handler and
 * gathers warnings in a LogCatch on the caller's stack, which are reported afterwards.
 */
#include "tests/Conformance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glib.h>
// The library's headers use C's `restrict`, which C++ spells __restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

namespace {

struct LogCatch {
  std::vector<std::string> Warnings;
};

void CatchLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
  // A mask test rather than a comparison, because GLib may set flag bits beside the level.
  if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) == 0) return;
  auto* caught = static_cast<LogCatch*>(data);
  caught->Warnings.push_back(std::string(domain ? domain : "") + ": " + (message ? message : ""));
}

}  // namespace

void ExpectConformingTrackFile(const std::string& path, const std::string& name, uint32_t fileSize) {
  // The library is set up once per process, with the handler already in place so that warnings
  // from the set-up are caught too.
  static bool initialised = false;
  LogCatch caught;
  GLogFunc previous = g_log_set_default_handler(CatchLog, &caught);
  if (!initialised) {
    tifiles_library_init();
    initialised = true;
  }
  FileContent* content = tifiles_content_create_regular(CALC_TI92);
  ASSERT_NE(content, nullptr);
  const int result = tifiles_file_read_regular(path.c_str(), content);
  g_log_set_default_handler(previous, nullptr);

  EXPECT_EQ(result, 0) << path << ": libtifiles cannot read it";
  for (const std::string& warning : caught.Warnings) ADD_FAILURE() << path << ": " << warning;
  if (result == 0) {
    EXPECT_EQ(content->model, CALC_TI92) << path;
    // Fatal, because entries[0] is read next.
    ASSERT_EQ(content->num_entries, 1u) << path;
    const VarEntry* entry = content->entries[0];
    EXPECT_STREQ(entry->folder, "main") << path;
    EXPECT_EQ(std::string(entry->name), name) << path;
    EXPECT_EQ(entry->type, 0x0C) << path << ": not a string variable";
    // The variable's data: everything from the data length to the checksum.
    EXPECT_EQ(entry->size, fileSize - 88) << path;
    // Checks the checksum independently of what the library logs.
    EXPECT_EQ(content->checksum, content->stored_checksum) << path;
  }
  tifiles_content_delete_regular(content);
}
