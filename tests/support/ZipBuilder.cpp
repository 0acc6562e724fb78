/*
 * Builds the archive with libzip in one pass: entries are added in the order given, and the file
 * is written at zip_close. A failure after the open discards the archive before it throws.
 */
#include "tests/support/ZipBuilder.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

void WriteZip(const std::string& fileName, const std::vector<TZipEntrySpec>& entries) {
    int code = 0;
    zip_t* archive = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create " + fileName);
    for (const auto& entry : entries) {
        zip_int64_t index;
        const bool folder = (entry.Mode & 0170000) == 040000;
        if (folder && !entry.Name.empty() && entry.Name.back() == '/') {
            index = zip_dir_add(archive, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 leaves the bytes with the caller, so entries must stay alive
            // until zip_close has read them. A source belongs to the archive only once the add
            // succeeds.
            zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
            index = source ? zip_file_add(archive, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
            if (index < 0 && source)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            throw std::runtime_error("cannot add " + entry.Name);
        }
        // The Unix mode sits in the upper 16 bits of the attributes: 0100644 becomes 0x81A40000.
        if (entry.Mode != 0)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(entry.Mode) << 16);
        else
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + fileName);
    }
}

} // namespace testing_support
