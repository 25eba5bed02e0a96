// snprintf and vsnprintf for the page's program, without the floating-point
// conversions: the linker sends every call of the two here (--wrap, see
// CMakeLists.txt), and the C library's integer-only form does the work, so
// that its floating-point formatting (4 KB of wasm) stays out of the page.
// The program formats no floating-point number (the report's fractional
// figures come from trackfile/Figures.h); the test
// page_program_formats_no_floating_point.sh holds that.
#include <cstdarg>
#include <cstddef>

// The C library's printf core without the floating-point conversions.
extern "C" int vsniprintf(char* text, size_t size, const char* format, va_list arguments);

extern "C" int __wrap_vsnprintf(char* text, size_t size, const char* format, va_list arguments) {
  return vsniprintf(text, size, format, arguments);
}

extern "C" int __wrap_snprintf(char* text, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vsniprintf(text, size, format, arguments);
  va_end(arguments);
  return length;
}
