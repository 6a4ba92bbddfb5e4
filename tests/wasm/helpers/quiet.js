// quiet: does nothing and ends with status 0.
exports.helper = () => 0;
