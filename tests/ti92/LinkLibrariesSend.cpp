// velmora-link-libraries-send: sends a variable file the way the link
// libraries do (ticalcs_calc_send_var), over their virtual cable, so the
// tests can hold the project's own sender to the libraries' bytes.
//
//   velmora-link-libraries-send [--calc 92|92p] FILE
//
// Status 0 when the libraries report the variable sent, 1 otherwise.
#include <cstdio>
#include <cstring>
#include <string>

#include <glib.h>
#define restrict __restrict
#include <tilp2/ticables.h>
#include <tilp2/ticalcs.h>
#include <tilp2/ticonv.h>
#include <tilp2/tifiles.h>
#undef restrict

namespace {
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
}  // namespace

int main(int argc, char** argv) {
  CalcModel model = CALC_TI92;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--calc") == 0 && i + 1 < argc) {
      model = std::strcmp(argv[++i], "92p") == 0 ? CALC_TI92P : CALC_TI92;
    } else {
      file = argv[i];
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: velmora-link-libraries-send [--calc 92|92p] FILE\n");
    return 2;
  }
  for (const char* domain : {"ticables", "ticalcs", "tifiles", "ticonv"})
    g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), Quiet, nullptr);
  ticables_library_init();
  tifiles_library_init();
  ticalcs_library_init();

  // The file is a TI-92 file; a TI-92 Plus takes the same variable.
  FileContent* content = tifiles_content_create_regular(CALC_TI92);
  if (tifiles_file_read_regular(file, content) != 0) {
    std::fprintf(stderr, "velmora-link-libraries-send: cannot read %s\n", file);
    return 1;
  }
  content->model = model;

  CableHandle* cable = ticables_handle_new(CABLE_VTI, PORT_1);
  ticables_options_set_timeout(cable, 30);
  CalcHandle* calc = ticalcs_handle_new(model);
  int err = ticalcs_cable_attach(calc, cable);
  if (!err) err = ticalcs_calc_send_var(calc, MODE_NORMAL, content);
  if (err) {
    char* text = nullptr;
    ticalcs_error_get(err, &text);
    std::fprintf(stderr, "velmora-link-libraries-send: error %d: %s\n", err, text ? text : "");
  }
  ticalcs_cable_detach(calc);
  ticalcs_handle_del(calc);
  ticables_handle_del(cable);
  tifiles_content_delete_regular(content);
  return err ? 1 : 0;
}
