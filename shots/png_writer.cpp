/*
 * Writes 32-bit pixels as an RGB PNG through libpng, first to a temporary file. WritePngAside
 * creates that file, lets EncodePng fill it and hands its name to the caller; WritePng then
 * renames it to the wanted path, so a failed write leaves what was there untouched. libpng errors
 * leave by longjmp and return to EncodePng, which turns them into a reason.
 */
#include "shots/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/temporary_name.h"

namespace {

// Shared by EncodePng, which sets the jump, and OnPngError, which fills the message and jumps. It
// belongs to the caller, so the message outlives the libpng structures.
struct PngFailure {
    std::jmp_buf jump;
    char message[256];
};

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, cut to 255 characters if longer.
void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    std::longjmp(failure->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng's own file output says only "Write Error"; the system's reason is what helps.
void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) != length) png_error(png, std::strerror(errno));
}

void FlushFile(png_structp png) {
    if (std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))) != 0)
        png_error(png, std::strerror(errno));
}

// Encodes into an open file; returns the reason on failure, nullptr on success.
// Kept free of objects with destructors because libpng reports errors by longjmp.
const char* EncodePng(std::FILE* file, const std::uint32_t* pixels, int width, int height,
                      png_bytep row, PngFailure* failure) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    if (png == nullptr) return "libpng could not start";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "libpng could not start";
    }
    // setjmp gives 0 at first and 1 when OnPngError jumps back. png and info must not change
    // between the two, or their values here would be undefined.
    if (setjmp(failure->jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return failure->message;
    }
    png_set_write_fn(png, file, WriteToFile, FlushFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Red, green and blue come from bits 16, 8 and 0 up, and the top byte is ignored:
            // 0x00FF8040 gives 255, 128, 64.
            row[3 * x] = static_cast<png_byte>(source[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(source[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return nullptr;
}

bool Fail(std::string* error, const char* path, const char* reason) {
    *error = std::string("cannot write ") + path + ": " + reason;
    return false;
}

}  // namespace

// On success the caller owns the temporary file named in written and must rename or remove it.
bool WritePngAside(const char* path, const std::uint32_t* pixels, int width, int height,
                   std::string* written, std::string* error) {
    if (pixels == nullptr || width <= 0 || height <= 0)
        return Fail(error, path, "no picture to write");
    std::string temp_path = TemporaryPattern(path, ".tmp-");
    int fd = CreateTemporaryFile(&temp_path);
    if (fd < 0) return Fail(error, path, std::strerror(errno));
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        int saved = errno;
        // The descriptor is still ours when fdopen fails; once it succeeds, fclose closes it.
        close(fd);
        unlink(temp_path.c_str());
        return Fail(error, path, std::strerror(saved));
    }
    // Allocated here because a longjmp inside EncodePng must not pass over a destructor.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    PngFailure failure{};
    const char* reason = EncodePng(file, pixels, width, height, row.data(), &failure);
    // Buffered bytes may fail to reach the disk only now, so flush and close count as part of the
    // write.
    bool flushed = std::fflush(file) == 0;
    int saved = errno;
    bool closed = std::fclose(file) == 0;
    if (reason == nullptr && !(flushed && closed)) reason = std::strerror(saved ? saved : EIO);
    if (reason != nullptr) {
        // The reason may point into strerror's buffer, which a later call can overwrite.
        std::string kept = reason;
        unlink(temp_path.c_str());
        return Fail(error, path, kept.c_str());
    }
    *written = temp_path;
    return true;
}

bool WritePng(const char* path, const std::uint32_t* pixels, int width, int height,
              std::string* error) {
    std::string written;
    if (!WritePngAside(path, pixels, width, height, &written, error)) return false;
    if (std::rename(written.c_str(), path) == 0) return true;
    // Kept before unlink, which may change errno.
    const int reason = errno;
    unlink(written.c_str());
    return Fail(error, path, std::strerror(reason));
}
