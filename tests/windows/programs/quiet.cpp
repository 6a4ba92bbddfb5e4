// quiet: does nothing and ends with status 0.
int main() { return 0; }
