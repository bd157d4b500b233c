// Fuzz target for the dBASE III reader: any bytes as a file must load what
// they can or be refused, never read out of bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/headless.h"
#include "worksheet/dbf.h"
#include "worksheet/worksheet.h"

namespace {
char input_path[64];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless_start();
    allocate_cell_grid();
    bind_name_tables();
    std::snprintf(input_path, sizeof input_path, "/tmp/brivane-fuzz-%d.DBF", static_cast<int>(getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(input_path, "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    clear_worksheet();
    std::strcpy(current_file_path, input_path);
    read_dbf_file();
    update_extent();
    return 0;
}
