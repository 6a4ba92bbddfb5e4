// bin_tool: tells its first parameter after "bin tool:".
exports.helper = (args, io) => {
  io.print('bin tool: ' + (args[0] || '') + '\n');
  return 0;
};
