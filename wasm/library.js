// The module's standard streams for emscripten's linker (--js-library): standard output and
// error reach the page as the bytes written, and standard input is empty, as the module has no
// file system behind them. The keyboard of a run comes through the page, not from here.
mergeInto(LibraryManager.library, {
  fd_write: function (fd, iov, iovcnt, pnum) {
    var num = 0;
    for (var i = 0; i < iovcnt; i++) {
      var ptr = HEAP32[(iov + i * 8) >> 2];
      var len = HEAP32[(iov + i * 8 + 4) >> 2];
      if (len > 0) Module.talveroHost.stream(fd, ptr, len);
      num += len;
    }
    HEAP32[pnum >> 2] = num;
    return 0;
  },
  fd_read: function (fd, iov, iovcnt, pnum) {
    HEAP32[pnum >> 2] = 0;
    return fd === 0 ? 0 : 8;  // EBADF for anything but standard input, which has ended
  },
});
