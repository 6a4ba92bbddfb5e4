// args: appends the count of its parameters and each one in brackets to args.ret.
exports.helper = (args, io) => {
  const before = io.has('args.ret') ? io.read('args.ret') : new Uint8Array(0);
  const added = Buffer.concat(
    [Buffer.from(io.rawArgs.length + '\n')].concat(io.rawArgs.map(
      (arg) => Buffer.concat([Buffer.from('['), Buffer.from(arg), Buffer.from(']\n')]))));
  io.write('args.ret', Buffer.concat([Buffer.from(before), added]));
  return 0;
};
