// maker: writes the return file RESULT.RET in capitals, of two lines.
exports.helper = (args, io) => {
  io.write('RESULT.RET', 'Big Value\r\nsecond\r\n');
  return 0;
};
