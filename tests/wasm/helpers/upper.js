// upper: writes the variable file TOTAL.VAR in capitals and removes Gone.var.
exports.helper = (args, io) => {
  io.write('TOTAL.VAR', 'from program\r\n');
  io.remove('Gone.var');
  return 0;
};
