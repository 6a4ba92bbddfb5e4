// rewrite: rewrites every .TVR script of the folder, its lines "shown before" now "shown
// after!", as an editor saving over the file would.
exports.helper = (args, io) => {
  for (const name of io.names().filter((n) => n.endsWith('.TVR'))) {
    let text = io.text(name);
    while (text.includes('\nshown before\n')) {
      text = text.replace('\nshown before\n', '\nshown after!\n');
    }
    io.write(name, text);
  }
  return 0;
};
