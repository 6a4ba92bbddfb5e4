// ran: tells that it ran, with its first parameter.
exports.helper = (args, io) => {
  io.print('ran ' + (args[0] || '') + '\n');
  return 0;
};
