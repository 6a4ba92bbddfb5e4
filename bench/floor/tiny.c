/* The tiny program that the spawn workload starts. */
int main(void) { return 0; }
