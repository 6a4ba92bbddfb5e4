// show: writes each of its parameters in brackets, one a line.
exports.helper = (args, io) => {
  for (const arg of io.rawArgs) io.print(Buffer.concat([Buffer.from('['), Buffer.from(arg), Buffer.from(']\n')]));
  return 0;
};
