/*
 * Pairs an opaque window handle with a width and height that callers record; setting a size stores
 * the number and does not resize the window.
 */
#pragma once

// A native drawing surface.
class Canvas {
public:
    explicit Canvas(void* window) : _window(window), _width(0), _height(0) {}
    virtual ~Canvas() {}

    void* getWindowId() const { return _window; }
    void setWidth(unsigned int width) { _width = width; }
    void setHeight(unsigned int height) { _height = height; }
    unsigned int getWidth() const { return _width; }
    unsigned int getHeight() const { return _height; }

private:
    // Not released by the destructor; whoever created the window keeps it.
    void* _window;
    unsigned int _width;
    unsigned int _height;
};
