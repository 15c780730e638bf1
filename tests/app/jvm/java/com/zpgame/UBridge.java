package com.zpgame;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The test double of the native class: it follows the game's contract (the same static methods and
 * signatures), records every call as text, answers what the test scripted, and sends callbacks
 * through the game's native method, on the calling thread or from a Java thread of its own.
 */
public final class UBridge {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Object> answers = new HashMap<>();
    private static final Map<String, String> throwing = new HashMap<>();
    private static final Map<String, String[]> callbacksOnCall = new HashMap<>();
    private static boolean callbacksFromThread = false;
    private static Object activity = new TestActivity();

    private UBridge() {}

    public static native void NativeCallback(String objectName, String methodName, String message);

    // --- What the tests script and read ---

    public static synchronized void Reset() {
        calls.clear();
        answers.clear();
        throwing.clear();
        callbacksOnCall.clear();
        callbacksFromThread = false;
        activity = new TestActivity();
    }

    public static synchronized void AnswerText(String method, String answer) {
        answers.put(method, answer == null ? NULL : answer);
    }

    public static synchronized void AnswerBool(String method, boolean answer) {
        answers.put(method, answer);
    }

    public static synchronized void Throw(String method, String message) {
        throwing.put(method, message);
    }

    public static synchronized void NoActivity() {
        activity = null;
    }

    /** When the method is called, these callbacks ("name" or "name:text") go to the game. */
    public static synchronized void CallBackOn(String method, String[] callbacks, boolean fromThread) {
        callbacksOnCall.put(method, callbacks);
        callbacksFromThread = fromThread;
    }

    public static synchronized String[] TakeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static void Callback(String objectName, String methodName, String message) {
        NativeCallback(objectName, methodName, message);
    }

    /** Sends the callback from a new Java thread and returns once that thread has sent it. */
    public static void CallbackFromThread(String objectName, String methodName, String message)
            throws InterruptedException {
        Thread sender = new Thread(() -> NativeCallback(objectName, methodName, message), "ubridge-callback");
        sender.start();
        sender.join();
    }

    static synchronized void RecordActivityCall(String text) {
        calls.add(text);
    }

    // --- The contract ---

    public static Object GetAppActivity() {
        call("GetAppActivity");
        return activity;
    }

    public static String GetChannel() {
        return text(call("GetChannel"), "none");
    }

    public static String GetTag() {
        return text(call("GetTag"), "");
    }

    public static String GetUDID() {
        return text(call("GetUDID"), "");
    }

    public static String GetDeviceInformation() {
        return text(call("GetDeviceInformation"), "{}");
    }

    public static boolean IsDebug() {
        return flag(call("IsDebug"));
    }

    public static void ShowAdDebugger() {
        call("ShowAdDebugger");
    }

    public static void ShowBanner(boolean isTop, String tag) {
        call("ShowBanner", isTop, tag);
    }

    public static void HideBanner() {
        call("HideBanner");
    }

    public static void SetBannerVisible(boolean visible) {
        call("SetBannerVisible", visible);
    }

    public static boolean IsInterstitialAdAvailableForTag(String tag) {
        return flag(call("IsInterstitialAdAvailableForTag", tag));
    }

    public static void ShowInterstitialAdForTag(String tag) {
        call("ShowInterstitialAdForTag", tag);
    }

    public static boolean IsIncentivizedAdAvailableForTag(String tag) {
        return flag(call("IsIncentivizedAdAvailableForTag", tag));
    }

    public static void ShowIncentivizedAdForTag(String tag) {
        call("ShowIncentivizedAdForTag", tag);
    }

    public static boolean IsNativeAdReady() {
        return flag(call("IsNativeAdReady"));
    }

    public static void ShowNativeAd(String tag, int pixelY) {
        call("ShowNativeAd", tag, pixelY);
    }

    public static void HideNativeAd() {
        call("HideNativeAd");
    }

    public static void QuitApp() {
        call("QuitApp");
    }

    public static void RateByUrl() {
        call("RateByUrl");
    }

    public static void TapticImpactLight() {
        call("TapticImpactLight");
    }

    public static void TapticImpactMedium() {
        call("TapticImpactMedium");
    }

    public static void TapticImpactHeavy() {
        call("TapticImpactHeavy");
    }

    public static void Share(String text, String imagePath) {
        call("Share", text, imagePath);
    }

    public static void AnalyticsCustom(String eventName, String parameters) {
        call("AnalyticsCustom", eventName, parameters);
    }

    public static void AnalyticsCustomSingleParam(String eventName, String parameter) {
        call("AnalyticsCustomSingleParam", eventName, parameter);
    }

    public static void AnalyticsCustomWithEventToken(String eventName, String eventToken) {
        call("AnalyticsCustomWithEventToken", eventName, eventToken);
    }

    public static void SendEmail(String subject, String recipients, String emailBody) {
        call("SendEmail", subject, recipients, emailBody);
    }

    public static void SetKeyValue2NativeCode(String key, String value) {
        call("SetKeyValue2NativeCode", key, value);
    }

    public static String GetKeyValueFromNativeCode(String key) {
        return text(call("GetKeyValueFromNativeCode", key), null);
    }

    public static void Login() {
        call("Login");
    }

    public static boolean IsLeaderboardSupported() {
        return flag(call("IsLeaderboardSupported"));
    }

    public static void ReportScoreToLeaderboard(long score, String boardId) {
        call("ReportScoreToLeaderboard", score, boardId);
    }

    public static void ShowLeaderboard() {
        call("ShowLeaderboard");
    }

    public static void WritePasteboard(String text) {
        call("WritePasteboard", text);
    }

    public static void SaveAppIcon2Png(String filepath) {
        call("SaveAppIcon2Png", filepath);
    }

    public static void InstallApk(String filePath) {
        call("InstallApk", filePath);
    }

    public static void Withdraw(int way, int amount) {
        call("Withdraw", way, amount);
    }

    // --- Recording and answering ---

    private static final Object NULL = new Object();

    static String describe(Object value) {
        if (value == null) return "null";
        if (value instanceof String) return "\"" + value + "\"";
        return String.valueOf(value);
    }

    private static Object call(String name, Object... args) {
        String[] callbacks;
        boolean fromThread;
        Object answer;
        String thrown;
        synchronized (UBridge.class) {
            StringBuilder text = new StringBuilder(name).append('(');
            for (int i = 0; i < args.length; ++i) text.append(i == 0 ? "" : ", ").append(describe(args[i]));
            calls.add(text.append(')').toString());
            callbacks = callbacksOnCall.get(name);
            fromThread = callbacksFromThread;
            answer = answers.get(name);
            thrown = throwing.get(name);
        }
        if (callbacks != null) send(callbacks, fromThread);
        if (thrown != null) throw new IllegalStateException(thrown);
        return answer;
    }

    private static void send(String[] callbacks, boolean fromThread) {
        Runnable sendAll = () -> {
            for (String callback : callbacks) {
                String[] parts = callback.split(":", 2);
                NativeCallback("__zpapplication__", parts[0], parts.length > 1 ? parts[1] : "");
            }
        };
        if (!fromThread) {
            sendAll.run();
            return;
        }
        Thread sender = new Thread(sendAll, "ubridge-callback");
        sender.start();
        try {
            sender.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static String text(Object answer, String fallback) {
        if (answer == NULL) return null;
        return answer instanceof String ? (String) answer : fallback;
    }

    private static boolean flag(Object answer) {
        return answer instanceof Boolean && (Boolean) answer;
    }

    static String join(Object... args) {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < args.length; ++i) text.append(i == 0 ? "" : ", ").append(describe(args[i]));
        return text.toString();
    }
}
