# The two commands of the README, and the benchmarks.
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: test run bench deps deps-bench clean

deps:
	./scripts/install-deps

deps-bench:
	./scripts/install-deps --bench

test: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)

# What the main job needs, and nothing of the tests: the libraries, the plug-ins, the
# desktop program with its form control and component module, the registration tool,
# the desktop road's driver and the headless demo runner.
RUN_TARGETS = XeBaseLib330U XeClassLib330U XeScriptLib330U XeFrameLib330U XePlatformLib330U \
	XeHttpAdp330U XeHttpFileU XeFtpEx XeRSSAdpU ComLinkTcpU Kestrova330 KestrovaX XeComCtl330U \
	XeRegSvr run_desktop run_demo

run: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target $(RUN_TARGETS)
	./scripts/run-main build/release/bin

bench: deps-bench
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	./scripts/run-bench build/release/bin

clean:
	rm -rf build
