# Thin front over the CMake presets.
JOBS ?= $(shell nproc)

.PHONY: all build run test test-default test-sanitize clean

all: build

build:
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

run: build
	./build/veradozi

test: test-default test-sanitize

test-default: build
	ctest --preset default -j $(JOBS)

test-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

clean:
	rm -rf build build-sanitize
