// FileCloser where no file is ever kept open for it (Windows, the browser): a close is at once.
#include "platform/file_closer.h"

#include "platform/files.h"

struct FileCloser::State {};

FileCloser::FileCloser() = default;
FileCloser::~FileCloser() = default;

void FileCloser::close(int handle) { file_close(handle); }
void FileCloser::settle() {}
