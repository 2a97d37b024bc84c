/*
 * Keeps one process-wide pointer to the installed picker, null until Install sets it, without
 * taking ownership.
 */
#include "platform/device/file_picker.h"

namespace sq {
namespace {
FilePicker* g_installed = nullptr;
}

FilePicker* FilePicker::Current() { return g_installed; }

FilePicker* FilePicker::Install(FilePicker* picker) {
    FilePicker* previous = g_installed;
    g_installed = picker;
    return previous;
}

}  // namespace sq
