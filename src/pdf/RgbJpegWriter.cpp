#include "pdf/RgbJpegWriter.h"

#include <QSaveFile>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>   // jpeglib.h needs FILE and size_t declared first
#include <memory>

#include <jpeglib.h>

namespace {

constexpr size_t kChunkBytes = 64 * 1024;

// libjpeg's destination: a chunk buffer emptied into the save file.
struct FileSink
{
    jpeg_destination_mgr manager{};   // first member: libjpeg hands back this pointer
    QSaveFile* file = nullptr;
    bool failed = false;
    unsigned char chunk[kChunkBytes];

    void write(size_t size)
    {
        size_t done = 0;
        while (!failed && done < size) {
            const qint64 n = file->write(reinterpret_cast<const char*>(chunk) + done, static_cast<qint64>(size - done));
            if (n <= 0)
                failed = true;   // the rest is encoded into the void; the file is dropped
            else
                done += static_cast<size_t>(n);
        }
        manager.next_output_byte = chunk;
        manager.free_in_buffer = kChunkBytes;
    }
};

FileSink& sinkOf(j_compress_ptr info)
{
    return *reinterpret_cast<FileSink*>(info->dest);
}

void startSink(j_compress_ptr info)
{
    FileSink& sink = sinkOf(info);
    sink.manager.next_output_byte = sink.chunk;
    sink.manager.free_in_buffer = kChunkBytes;
}

boolean emptySink(j_compress_ptr info)
{
    sinkOf(info).write(kChunkBytes);
    return TRUE;
}

void finishSink(j_compress_ptr info)
{
    FileSink& sink = sinkOf(info);
    sink.write(kChunkBytes - sink.manager.free_in_buffer);
}

// libjpeg's default on an error is to end the process; ours returns to encode().
struct ErrorJump
{
    jpeg_error_mgr manager{};   // first member, as above
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void noMessage(j_common_ptr) {}

// Only plain C objects live here: setjmp/longjmp must not skip a destructor.
bool encode(FileSink& sink, const unsigned char* rows, int width, int height, int bytesPerRow, int quality)
{
    jpeg_compress_struct info{};
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOnError;
    error.manager.output_message = noMessage;   // warnings would reach stderr
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    sink.manager.init_destination = startSink;
    sink.manager.empty_output_buffer = emptySink;
    sink.manager.term_destination = finishSink;
    info.dest = &sink.manager;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);   // YCbCr, luma 2 x 2 to chroma 1 x 1: 4:2:0
    jpeg_set_quality(&info, quality, TRUE);
    // The accurate integer DCT: libjpeg-turbo has AVX2 code for it and only SSE2 code
    // for the "fast" one, which measured no faster here and less exact.
    info.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&info, TRUE);
    constexpr int kRowsAtOnce = 16;   // one MCU row at 4:2:0
    JSAMPROW batch[kRowsAtOnce];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION first = info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsAtOnce, info.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            batch[i] = const_cast<JSAMPROW>(rows + static_cast<ptrdiff_t>(first + i) * bytesPerRow);
        jpeg_write_scanlines(&info, batch, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool writeRgbJpeg(const QString& path, const unsigned char* rows, int width, int height, int bytesPerRow,
                  int quality)
{
    if (!rows || width <= 0 || height <= 0 || bytesPerRow < width * 3)
        return false;
    QSaveFile file(path);
    // Unbuffered: a buffered short write can slip past commit() and truncate the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const auto sink = std::make_unique<FileSink>();
    sink->file = &file;
    if (!encode(*sink, rows, width, height, bytesPerRow, quality) || sink->failed) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
