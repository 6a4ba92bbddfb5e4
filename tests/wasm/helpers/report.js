// report: tells that it ran.
exports.helper = (args, io) => {
  io.print('report ran\n');
  return 0;
};
