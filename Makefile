# Thin wrapper: the scripts do the work.
.PHONY: run test build bench clean
run:
	scripts/run.sh
test:
	scripts/test.sh
build:
	scripts/setup.sh release
bench: build
	build/release/bench/tessaron_bench
clean:
	rm -rf build
