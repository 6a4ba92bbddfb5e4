// greet: the tour's small external program as a helper of the WebAssembly build. It greets each
// parameter it received and hands their count back in the return file count.ret.
(function (define) {
  define('#greet', function greet(args, io) {
    io.print('greet received ' + args.length + ' parameter(s):\n');
    for (const p of args) io.print('  Hello, ' + p + '!\n');
    io.write('count.ret', args.length + '\n');
    return 0;
  });
})(typeof module === 'object'
  ? (name, helper) => { module.exports = { name, helper }; }
  : (name, helper) => { (self.talveroHelpers = self.talveroHelpers || {})[name] = helper; });
