// tool_x: tells how many parameters it ran with, as "tool x ran with N arguments".
exports.helper = (args, io) => {
  io.print('tool x ran with ' + args.length + ' arguments\n');
  return 0;
};
