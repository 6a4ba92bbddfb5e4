// tally: the report's counting program as a helper of the WebAssembly build. It raises the
// number in the return file "$1.ret" by one (from 0 when there is none), and shows it after the
// label "$2".
(function (define) {
  define('#tally', function tally(args, io) {
    const file = (args[0] || '') + '.ret';
    const n = (io.has(file) ? parseInt(io.text(file).replace(/[\r\n]/g, ''), 10) || 0 : 0) + 1;
    io.write(file, n + '\r\n');
    io.print((args[1] || '') + ' ' + n + ':\n');
    return 0;
  });
})(typeof module === 'object'
  ? (name, helper) => { module.exports = { name, helper }; }
  : (name, helper) => { (self.talveroHelpers = self.talveroHelpers || {})[name] = helper; });
