package com.zpgame;

/** The app's activity as the tests see it: a few public methods of each kind the game may call. */
public class TestActivity {
    private void record(String name, Object... args) {
        UBridge.RecordActivityCall("activity." + name + "(" + UBridge.join(args) + ")");
    }

    public void JumpLeisureSubject() {
        record("JumpLeisureSubject");
    }

    public int Add(int a, int b) {
        record("Add", a, b);
        return a + b;
    }

    public long Twice(long value) {
        record("Twice", value);
        return value * 2;
    }

    public double Half(double value) {
        record("Half", value);
        return value / 2;
    }

    public boolean Ready(boolean value) {
        record("Ready", value);
        return !value;
    }

    public String Greet(String name) {
        record("Greet", name);
        return name == null ? null : "hi " + name;
    }

    public Object Thing() {
        record("Thing");
        return new Object();
    }

    public void Fail() {
        record("Fail");
        throw new IllegalStateException("the activity failed");
    }
}
